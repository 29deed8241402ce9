// The language identifier: the shipped file on short sentences of many languages and on text
// it must not place; training; its file read as outside input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/binary_io.h"
#include "langid/langid_tables.h"
#include "langid/langid_text.h"
#include "parlune/langid.h"
#include "test_support.h"

namespace parlune {
namespace {

// A function-local static loads the shipped file once, on first use, and every test shares it. If
// the load fails, whichever test calls first throws.
const LanguageIdentifier& shipped() {
  static const auto identifier =
      LanguageIdentifier::load(PARLUNE_SOURCE_DIR "/to_include/language_identifier.bin");
  return *identifier;
}

// In DoesNotPlaceWhatIsNoProse the language field holds the reason the guess must give instead of
// a code.
struct Case {
  const char* language;  // "" for text it must not place
  const char* text;
};

// Each sentence must be placed in its language with a confidence of at least 0.8. The last case
// ends in a long run of question marks and must still read as English.
TEST(LanguageIdentifier, PlacesShortSentencesOfTheReleaseLanguages) {
  const Case cases[] = {
      {"en", "The weather was lovely, so we walked along the river after lunch."},
      {"de", "Im Sommer fahren wir mit den Kindern an die Nordsee und bleiben zwei Wochen."},
      {"fr", "Nous avons visité le musée avant de déjeuner dans un petit restaurant."},
      {"es", "Mañana por la mañana vamos a comprar pan y leche en el mercado del pueblo."},
      {"it", "Ieri sera abbiamo mangiato una pizza buonissima vicino alla stazione."},
      {"pt", "Ontem fomos ao cinema e depois jantámos num restaurante perto de casa."},
      {"nl", "Gisteren zijn we met de fiets naar het strand gegaan, want het was mooi weer."},
      {"pl", "Wczoraj byliśmy w kinie, a potem poszliśmy na kolację do restauracji."},
      {"ru", "Вчера мы ходили в театр, а потом долго гуляли по набережной."},
      {"el", "Χθες το βράδυ πήγαμε στο θέατρο και μετά περπατήσαμε στην παραλία."},
      {"fi", "Eilen kävimme elokuvissa ja sen jälkeen söimme illallista ravintolassa."},
      {"hu", "Tegnap moziba mentünk, utána pedig egy kis étteremben vacsoráztunk."},
      {"tr", "Dün akşam sinemaya gittik, sonra da sahilde uzun bir yürüyüş yaptık."},
      {"ko", "어제 저녁에 우리는 영화를 보고 나서 강가를 따라 오래 걸었습니다."},
      {"hy", "Երեկ երեկոյան մենք գնացինք թատրոն, իսկ հետո երկար զբոսնեցինք։"},
      {"vi", "Hôm qua chúng tôi đi xem phim rồi ăn tối ở một nhà hàng gần nhà."},
      {"cy", "Aethon ni i'r sinema ddoe ac wedyn cawson ni swper mewn bwyty bach."},
      {"en", "Miramar is a bit north of San Diego. Boy trouble???????????????????????????"},
  };
  for (const Case& c : cases) {
    const LanguageGuess guess = shipped().identify(c.text);
    EXPECT_EQ(guess.language, c.language) << c.text << " (reason: " << guess.reason << ")";
    EXPECT_GE(guess.confidence, 0.8) << c.text;
  }
}

// Every input must be refused, and guess.reason must say why: too short, not text, or unknown
// script.
TEST(LanguageIdentifier, DoesNotPlaceWhatIsNoProse) {
  const Case cases[] = {
      {"too short", "Hello there"},
      {"not text", "12 345 678,90 - 2024-03-09 17:45 +49 30 1234567"},
      {"not text", "for (int i = 0; i < n; ++i) { sum += a[i]; } return sum;"},
      {"not text", "def total(items):\n    return sum(x * 2 for x in items) if items else 0"},
      {"not text", "http://example.com/a/b?c=d https://example.org/x_y/z.html mail@example.com"},
      {"unknown script", "東京は日本の首都であり、世界で最も人口の多い都市圏の一つです。"},
      {"not text", "\xff\xfe broken bytes that are not UTF-8 at all, whatever they say"},
      {"too short", ""},
  };
  for (const Case& c : cases) {
    const LanguageGuess guess = shipped().identify(c.text);
    EXPECT_FALSE(guess.known()) << c.text << " placed as " << guess.language;
    EXPECT_EQ(guess.reason, c.language) << c.text;
  }
}

// The mixed input covers lower-casing in several scripts and word handling. A capital sigma
// becomes σ even at the end of a word, and the typographic apostrophe becomes '. Parentheses
// around a plain word are dropped, while words with code marks such as "=" or a parenthesis after
// a letter are left out and counted.
TEST(LanguageIdentifierText, FoldsCaseOfEveryScriptAndDropsCodeWords) {
  detail::LangIdText read;
  ASSERT_TRUE(detail::read_langid_text("Ήταν ΆΓΙΟΣ Ողջույն ƠỚ Ștefan l’homme x=1 (see) f(x)", 1000, read));
  // The kept words are joined by single blanks, with a blank at each end.
  EXPECT_EQ(read.chars, U" ήταν άγιοσ ողջույն ơớ ștefan l'homme see ");
  // All nine blank-separated words are counted, the two code words among them.
  EXPECT_EQ(read.words, 9u);
  EXPECT_EQ(read.code_words, 2u);  // "x=1" and "f(x)"
  // The second argument limits how many characters are read: only "abc" of "abcdef" is kept, still
  // framed by blanks.
  ASSERT_TRUE(detail::read_langid_text("abcdef", 3, read));
  EXPECT_EQ(read.chars, U" abc ");
}

TEST(LanguageIdentifierText, FeaturesAreNgramsAndWholeWords) {
  // Collects every hash for_each_feature emits for the text at the given n-gram order.
  auto features = [](const std::u32string& chars, int order) {
    std::vector<uint64_t> out;
    detail::for_each_feature(chars, order, [&](uint64_t h) { out.push_back(h); });
    return out;
  };
  // " ab ": the n-grams " a", "a", "ab", "b", "b " and the word "ab".
  const std::vector<uint64_t> ab = features(U" ab ", 2);
  EXPECT_EQ(ab.size(), 6u);
  // All six hashes differ, so the word "ab" is hashed apart from the n-gram "ab" with the same
  // letters.
  EXPECT_EQ(std::set<uint64_t>(ab.begin(), ab.end()).size(), 6u);
  // The word "ab" of " ab cd " is the word of " ab ", and not the word of " abc ".
  const std::vector<uint64_t> two = features(U" ab cd ", 2);
  // " ab cd " gives six two-character n-grams, four single letters and two word hashes: 12 in all.
  EXPECT_EQ(two.size(), 12u);
  // ab.back() is the word hash of " ab ", and it recurs for the same word inside a longer text.
  EXPECT_NE(std::find(two.begin(), two.end(), ab.back()), two.end());
  const std::vector<uint64_t> abc = features(U" abc ", 1);
  // The word "abc" must not share a hash with the word "ab".
  EXPECT_EQ(std::find(abc.begin(), abc.end(), ab.back()), abc.end());
}

// Pieces of two made-up languages, one writing "ka" syllables, the other "ve" syllables.
std::vector<std::pair<std::string, std::string>> two_languages() {
  std::string ka, ve;
  // When i is a multiple of 3 the second phrase is used, so each corpus mixes two phrasings over
  // 400 repeats.
  for (int i = 0; i < 400; ++i) {
    ka += (i % 3 ? "kata maka saka " : "takamaka lakata ");
    ve += (i % 3 ? "veve leve neve " : "velevene seveve ");
  }
  return {{"ka", ka}, {"ve", ve}};
}

TEST(LanguageIdentifierTraining, LearnsTwoLanguagesAndWritesAFileItReadsBack) {
  test::TempDir dir;
  LanguageIdTraining settings;
  settings.bucket_bits = 10;
  train_language_identifier(two_languages(), settings, dir / "id.bin");
  const auto identifier = LanguageIdentifier::load(dir / "id.bin");
  // The two labels come back as "ka" then "ve", which here is both the training order and the
  // sorted order.
  EXPECT_EQ(identifier->languages(), (std::vector<std::string>{"ka", "ve"}));
  EXPECT_EQ(identifier->identify("makata sakata lakama takasa").language, "ka");
  EXPECT_EQ(identifier->identify("neveve leveve seneve veleve").language, "ve");
  // Letters the training never saw.
  EXPECT_EQ(identifier->identify("xyzzy quux wopp bzzt fjord").reason, "unknown script");
}

// Each setting out of range, an empty corpus, text with a cut-off UTF-8 sequence and an output
// path in a missing folder must all throw Error.
TEST(LanguageIdentifierTraining, RefusesBadSettingsAndText) {
  test::TempDir dir;
  LanguageIdTraining settings;
  settings.bucket_bits = 30;
  EXPECT_THROW(train_language_identifier(two_languages(), settings, dir / "a.bin"), Error);
  // Each case starts again from the defaults, so only one setting is wrong at a time.
  settings = {};
  // A minimum confidence of 0.2 is refused. The file reader below likewise refuses 0.3, while the
  // default test file uses 0.9.
  settings.min_confidence = 0.2;
  EXPECT_THROW(train_language_identifier(two_languages(), settings, dir / "a.bin"), Error);
  settings = {};
  settings.epochs = 0;
  EXPECT_THROW(train_language_identifier(two_languages(), settings, dir / "a.bin"), Error);
  settings = {};
  settings.learning_rate = 0;
  EXPECT_THROW(train_language_identifier(two_languages(), settings, dir / "a.bin"), Error);
  EXPECT_THROW(train_language_identifier({}, {}, dir / "a.bin"), Error);
  // "\xc3" starts a two-byte UTF-8 sequence that never ends.
  EXPECT_THROW(train_language_identifier({{"ka", "bad \xc3"}}, {}, dir / "a.bin"), Error);
  EXPECT_THROW(train_language_identifier(two_languages(), {}, dir / "no/such/folder/a.bin"),
               Error);
}

// --- The file as outside input ---

struct Fields {
  // The fields of a language identifier file, in write order. The defaults make a file that loads,
  // and each damaged case changes one of them.
  uint32_t order = 2, bits = 8;
  float unit = 0.05f, confidence = 0.9f;
  std::vector<std::string> languages{"aa", "bb"};
  std::vector<uint32_t> known{'a', 'b'};
  int64_t table_size = -1;      // -1: what the rows and languages need
  int64_t unpacked_size = -1;   // bytes actually compressed; -1: table_size
  bool garbage_table = false;   // bytes that are no zlib stream
};

// Writes the header numbers, the language codes, the known code points and the declared table
// size. It then writes the table as a zlib stream of bytes that are all 7, and wraps everything
// with the identifier's kind and format.
std::string image(const Fields& f) {
  detail::BinaryWriter out;
  out.u32(f.order);
  out.u32(f.bits);
  out.f32(f.unit);
  out.f32(f.confidence);
  out.strings(f.languages);
  out.u32s(f.known);
  const uint64_t size =
      f.table_size >= 0 ? uint64_t(f.table_size) : (uint64_t{1} << f.bits) * f.languages.size();
  out.u64(size);
  // The compressed byte count can differ from the declared size: the short and long cases pack 300
  // and 700 bytes against 512.
  std::vector<int8_t> table(f.unpacked_size >= 0 ? size_t(f.unpacked_size) : size_t(size), 7);
  // compressBound gives room for the worst case. compress2 at level 9 then sets packed_size to the
  // real length, which resize applies.
  uLongf packed_size = compressBound(table.size());
  std::string packed(packed_size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
            reinterpret_cast<const Bytef*>(table.data()), table.size(), 9);
  packed.resize(packed_size);
  // Forty 'x' bytes replace the zlib stream and cannot be inflated.
  out.str(f.garbage_table ? std::string(40, 'x') : packed);
  return out.image(detail::kLangIdKind, detail::kLangIdFormat);
}

// With every weight equal to 7, both languages score alike on text of known letters, so the guess
// ties.
TEST(LanguageIdentifierFile, ReadsASoundFile) {
  const auto identifier = LanguageIdentifier::from_image(image({}), "ok.bin");
  EXPECT_EQ(identifier->languages().size(), 2u);
  EXPECT_EQ(identifier->identify("ab ba abba baab abab baba").reason, "unclear");  // equal weights
}

// Each damaged image must be refused with an Error whose message names "bad.bin".
TEST(LanguageIdentifierFile, RefusesDamagedOrOutOfRangeFiles) {
  struct Bad {
    const char* what;
    std::string image;
  };
  // Starts from the sound default fields and applies one change before building the image.
  auto with = [](auto change) {
    Fields f;
    change(f);
    return image(f);
  };
  std::string truncated = image({});
  // Dropping the last 9 bytes cuts into the end of the image.
  truncated.resize(truncated.size() - 9);
  std::string flipped = image({});
  // Flipping one bit of byte 30 must be caught by the checksum.
  flipped[30] ^= 1;
  const Bad cases[] = {
      {"truncated", truncated},
      {"checksum", flipped},
      {"other kind", [] {
         // A well-formed image of another kind, "TOKN", must be refused.
         detail::BinaryWriter w;
         w.u32(1);
         return w.image("TOKN", 1);
       }()},
      {"order 0", with([](Fields& f) { f.order = 0; })},
      {"order 9", with([](Fields& f) { f.order = 9; })},
      {"rows 2^7", with([](Fields& f) { f.bits = 7; })},
      {"rows 2^21", with([](Fields& f) { f.bits = 21; })},
      {"unit 0", with([](Fields& f) { f.unit = 0; })},
      {"unit NaN", with([](Fields& f) { f.unit = std::nanf(""); })},
      {"confidence 0.3", with([](Fields& f) { f.confidence = 0.3f; })},
      {"no language", with([](Fields& f) { f.languages.clear(); })},
      {"repeated language", with([](Fields& f) { f.languages = {"aa", "aa"}; })},
      {"bad code", with([](Fields& f) { f.languages = {"aa", "B!"}; })},
      {"known unsorted", with([](Fields& f) { f.known = {'b', 'a'}; })},
      {"known beyond Unicode", with([](Fields& f) { f.known = {0x110000}; })},
      {"table size lies", with([](Fields& f) { f.table_size = 100; })},
      {"table too large", with([](Fields& f) {
         // 2^20 rows for 26 languages declare 27,262,976 table bytes while only 10 are packed, so
         // the declared size alone must be refused.
         f.bits = 20;
         f.languages.clear();
         for (char c = 'a'; c <= 'z'; ++c) f.languages.push_back(std::string("q") + c);
         f.unpacked_size = 10;
       })},
      {"table short", with([](Fields& f) { f.unpacked_size = 300; })},
      {"table long", with([](Fields& f) { f.unpacked_size = 700; })},
      {"table no zlib", with([](Fields& f) { f.garbage_table = true; })},
  };
  for (const Bad& c : cases) {
    try {
      LanguageIdentifier::from_image(c.image, "bad.bin");
      ADD_FAILURE() << c.what << ": read";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("bad.bin"), std::string::npos) << c.what << ": " << e.what();
    }
  }
}

// A missing path, a folder and a file past 16 MiB must all throw, and the last must say "too
// large".
TEST(LanguageIdentifierFile, RefusesMissingOversizedAndOtherFiles) {
  test::TempDir dir;
  EXPECT_THROW(LanguageIdentifier::load(dir / "missing.bin"), Error);
  EXPECT_THROW(LanguageIdentifier::load(dir.path().string()), Error);  // a folder
  {
    std::ofstream big(dir / "big.bin", std::ios::binary);
    // Seeking to 16 MiB + 1 and putting one byte makes a file of 16 MiB + 2 bytes without writing
    // the bytes before it.
    big.seekp((int64_t{16} << 20) + 1);
    big.put('x');
  }
  try {
    LanguageIdentifier::load(dir / "big.bin");
    ADD_FAILURE() << "an oversized file was read";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace parlune
