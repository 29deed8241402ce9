// The labels of the glossary behind parlune::explain(), in table order.
#pragma once

#include <string_view>
#include <vector>

namespace parlune::detail {

std::vector<std::string_view> glossary_labels();

}  // namespace parlune::detail
