/*
 * Names code points of the icon font as compile-time constants, so drawing code need not carry raw
 * numbers. The glyph values lie in Unicode's private use area, so they mean these pictures only
 * when drawn with that font.
 */
#pragma once
// Glyphs of the embedded Material Icons font, named by what they mean on the screen.

#include <QChar>

namespace quillmere::ui {

class Icons {
public:
    // The null character lies outside the glyphs' range, so it can stand for having no icon.
    static constexpr char16_t none = 0;
    static constexpr char16_t folder = 0xE2C7;
    static constexpr char16_t folderOpen = 0xE2C8;
    // The trailing names, here and below, are the font's own for the glyph.
    static constexpr char16_t flatten = 0xE258; // vertical_align_bottom
    static constexpr char16_t play = 0xE037;
    static constexpr char16_t stop = 0xE047;
    static constexpr char16_t undo = 0xE166;
    static constexpr char16_t close = 0xE5CD;
    static constexpr char16_t clear = 0xE14C;
    static constexpr char16_t remove = 0xE872; // delete
    static constexpr char16_t edit = 0xE3C9;
    static constexpr char16_t refresh = 0xE5D5;
    static constexpr char16_t search = 0xE8B6;
    static constexpr char16_t check = 0xE5CA;
    static constexpr char16_t coffee = 0xE541;       // local_cafe
    static constexpr char16_t folderUpload = 0xE9A3; // drive_folder_upload
    static constexpr char16_t swap = 0xE8D4;         // swap_horiz
    static constexpr char16_t compress = 0xE94D;
    static constexpr char16_t preview = 0xF1C5;
    static constexpr char16_t history = 0xE889;
    static constexpr char16_t list = 0xE896;
};

} // namespace quillmere::ui
