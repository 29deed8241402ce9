// Identity and fixed settings of the application.
#pragma once

namespace appconfig {

inline constexpr const char* kOrganizationName = "Orvale";
inline constexpr const char* kOrganizationDomain = "orvale.org";
inline constexpr const char* kApplicationName = "Parlune";
inline constexpr const char* kVersion = "2.1.1";
inline constexpr const char* kReleaseDate = "March 9";
inline constexpr const char* kReleaseYear = "2024";
inline constexpr const char* kDescription =
    "This application tokenizes/segments/lemmatizes and Part-Of-Speech (POS) tags text data "
    "using its built-in NLP engine.";

// Name of the resource folder at the root of a development tree.
inline constexpr const char* kDevelopmentFolder = "to_include";
// Name of the writable resource folder inside the user's data folder of an installed build.
inline constexpr const char* kInstalledFolder = "app_resources";

}  // namespace appconfig
