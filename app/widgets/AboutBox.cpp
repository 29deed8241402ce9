#include "widgets/AboutBox.h"

namespace about_box {

QString title(const Identity& identity) { return QStringLiteral("About %1").arg(identity.name); }

QString text(const Identity& identity) {
  const QString heading =
      QStringLiteral("%1 (ver. %2)").arg(identity.name, identity.version).toHtmlEscaped();
  const QString released = QStringLiteral("Released on %1").arg(identity.releaseDate);
  const QString copyright =
      QStringLiteral(
          "Copyright \u00a9 %1 %2. Free software under the GNU General Public "
          "License, version 3 or later; see Help > View License.")
          .arg(identity.copyrightYear, identity.organisation);
  return QStringLiteral("<h4>%1</h4><p>%2</p><p>%3</p><p>%4</p>")
      .arg(heading, released.toHtmlEscaped(), copyright.toHtmlEscaped(),
           identity.description.toHtmlEscaped());
}

}  // namespace about_box
