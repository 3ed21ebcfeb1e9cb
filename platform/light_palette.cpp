/*
 * Builds the program's fixed light palette. It starts from a light grey window colour and sets
 * each text, field, highlight, tooltip and link role the same way for the Active, Inactive and
 * Disabled groups. The Disabled group differs only in grey text, fields in the window grey and a
 * grey highlight.
 */
#include "platform/light_palette.h"

#include <QColor>
#include <QPalette>

namespace platform {

QPalette LightPalette()
{
    const QColor window(0xEF, 0xEF, 0xEF);
    // Bevel shades derived from the window grey, then the roles set one by one.
    QPalette pal(window, window);
    // Inactive gets the same colours as Active, so a window that loses focus keeps its blue
    // selection.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black);
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::Text, text);
        pal.setColor(group, QPalette::ButtonText, text);
        pal.setColor(group, QPalette::Window, window);
        pal.setColor(group, QPalette::Button, window);
        // Disabled edit fields take the window grey instead of white, so they sink into the ground
        // around them.
        pal.setColor(group, QPalette::Base, disabled ? window : QColor(Qt::white));
        pal.setColor(group, QPalette::AlternateBase, QColor(0xF7, 0xF7, 0xF7));
        pal.setColor(group, QPalette::BrightText, Qt::white);
        pal.setColor(group, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xDC));
        pal.setColor(group, QPalette::ToolTipText, Qt::black);
        // Placeholder text uses the same grey in every group, including enabled fields.
        pal.setColor(group, QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        pal.setColor(group, QPalette::Highlight, disabled ? QColor(0x91, 0x91, 0x91) : QColor(0x30, 0x8C, 0xC6));
        pal.setColor(group, QPalette::HighlightedText, Qt::white);
        pal.setColor(group, QPalette::Link, QColor(0x00, 0x00, 0xFF));
        pal.setColor(group, QPalette::LinkVisited, QColor(0xFF, 0x00, 0xFF));
    }
    return pal;
}

} // namespace platform
