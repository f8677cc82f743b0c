#include "platform/qt/fonts.h"

#include <cmath>

namespace velkora {

namespace {
// Linux has neither Segoe UI nor Bahnschrift: the free sans faces stand in after the named ones.
const QStringList FALLBACK = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};

QFont make(const QStringList& families, double pixel_size, int weight) {
    QFont f;
    f.setFamilies(families + FALLBACK);
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pixel_size))));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}
} // namespace

QStringList Fonts::regular_families() {
    return {QStringLiteral("Segoe UI"), QStringLiteral("Arial")};
}
QStringList Fonts::bold_families() {
    return {QStringLiteral("Bahnschrift"), QStringLiteral("Arial")};
}

QFont Fonts::regular(double pixel_size) {
    return make(regular_families(), pixel_size, 400);
}
QFont Fonts::bold(double pixel_size) {
    return make(bold_families(), pixel_size, 700);
}

} // namespace velkora
