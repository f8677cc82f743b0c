#pragma once
// The shop's families: related store categories grouped under one picker entry, their labels and
// the family picker's icons. "identity" is the gallery's own page for the shirt name and number.
#include <QImage>
#include <string>
#include <vector>

namespace velkora {

class EquipmentCategories {
public:
    struct Entry {
        std::string category;
        std::string short_label;
    };
    struct Family {
        std::string id;
        std::string label;
        std::string category; // the default category
        std::vector<Entry> categories;
    };
    // In picker order.
    static const std::vector<Family> FAMILIES;

    static std::string family(const std::string& category); // "accessories" when not listed elsewhere
    static std::string family_label(const std::string& family);
    static std::string family_category(const std::string& family);
    static std::string label(const std::string& category);
    static std::string short_label(const std::string& category);
    // The family's categories in picker order; empty for "identity".
    static std::vector<std::string> related(const std::string& category);
    // One of the store's ten colour categories.
    static bool colour(const std::string& category);
    // A mask, loader or marker model category.
    static bool model(const std::string& category);
    // The fifteen store categories and "identity".
    static bool known(const std::string& category);

    // The category's 40 × 40 picture, built once per category for the run; null when it cannot be
    // built (an unknown category has none).
    static QImage icon(const std::string& category);
    static int icons_built();
};

} // namespace velkora
