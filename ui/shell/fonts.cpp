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
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace tolvane
