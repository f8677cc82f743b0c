/*
 * Two style sheet templates for Qt widgets. The {n} marks stay in the text as written here, so a
 * string must have its marks replaced by numbers before a widget can parse it.
 */
#pragma once
// Style sheets of the workshop's drop-down lists and number fields, in logical pixels ({n}).
#include <QString>

namespace velkora::editor_style {

// The right padding and the drop-down width are both {30}: change them together, or the chosen
// text runs under the arrow. The :on state keeps the border highlighted while the list is open.
inline const QString COMBO = QStringLiteral(
    "QComboBox { background: #f4fbff; color: #21333b; border: {1}px solid #b1cbd8; border-radius: {10}px;"
    " padding-left: {10}px; padding-right: {30}px; }"
    "QComboBox:focus, QComboBox:on { border-color: #2e6f8e; }"
    "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; border: none;"
    " width: {30}px; }"
    "QComboBox::down-arrow { image: url(:/velkora/arrow-down.svg); width: {14}px; height: {10}px; }"
    "QComboBox QAbstractItemView { background: #f4fbff; color: #21333b; border: {1}px solid #b1cbd8;"
    " selection-background-color: #d6edf7; selection-color: #21333b; outline: none; }"
    "QComboBox QAbstractItemView::item:disabled { color: #8aa0ab; }");

// The two buttons share the right edge, one at the top and one at the bottom, and their {26} width
// matches the right padding so that digits stop before them.
inline const QString FIELD = QStringLiteral(
    "QSpinBox, QDoubleSpinBox { background: #f4fbff; color: #21333b; border: {1}px solid #b1cbd8;"
    " border-radius: {10}px; padding-left: {10}px; padding-right: {26}px; }"
    "QSpinBox:focus, QDoubleSpinBox:focus { border-color: #2e6f8e; }"
    "QSpinBox::up-button, QDoubleSpinBox::up-button { subcontrol-origin: border;"
    " subcontrol-position: top right; width: {26}px; border: none; margin-top: {3}px; }"
    "QSpinBox::down-button, QDoubleSpinBox::down-button { subcontrol-origin: border;"
    " subcontrol-position: bottom right; width: {26}px; border: none; margin-bottom: {3}px; }"
    "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow { image: url(:/velkora/arrow-up.svg); width: {12}px;"
    " height: {8}px; }"
    "QSpinBox::down-arrow, QDoubleSpinBox::down-arrow { image: url(:/velkora/arrow-down.svg); width: {12}px;"
    " height: {8}px; }");

} // namespace velkora::editor_style
