#include <iostream>

#include "parlune/nlp.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "version") {
    std::cout << parlune::engine_version() << '\n';
    return 0;
  }
  std::cerr << "usage: parlune-nlp version\n";
  return 2;
}
