// Title and text of the About box.
#pragma once

#include <QString>

namespace about_box {

struct Identity {
  QString name;           // application name
  QString version;        // application version
  QString releaseDate;    // "March 9, 2024"
  QString copyrightYear;  // "2024"
  QString organisation;   // copyright holder
  QString description;    // what the application does
};

// "About <name>".
QString title(const Identity& identity);

// Rich text: the name and version as a heading, the release date, the copyright line and
// the description, each a paragraph. Every value is escaped.
QString text(const Identity& identity);

}  // namespace about_box
