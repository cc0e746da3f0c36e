#include "ui/shell/fonts.h"

namespace tolvane {

namespace {
struct Substitution {
    const char *family;
    const char *installed;
};

// The packages fonts-liberation and fonts-dejavu-core provide the installed families.
constexpr Substitution kSubstitutions[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Verdana", "DejaVu Sans"},
};
} // namespace

void installFontSubstitutions()
{
    for (const Substitution &s : kSubstitutions) {
        QFont::insertSubstitution(QString::fromLatin1(s.family), QString::fromLatin1(s.installed));
    }
}

QFont pixelFont(const QString &family, int pixelSize, bool bold)
{
    // The installed family is named at once: a family that is not installed costs a search of
    // every font and its fallbacks before the substitution is tried.
    QString installed = family;
    for (const Substitution &s : kSubstitutions) {
        if (family == QLatin1String(s.family)) {
            installed = QString::fromLatin1(s.installed);
            break;
        }
    }
    QFont font(installed);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace tolvane
