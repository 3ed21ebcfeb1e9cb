#pragma once
// The picture conversions of the background list, and the wallpaper's places
// in the program directory. The list in memory is in wallpaper_state.h, the
// list file's reader and writer in settings/background_list_file.h.

#include <QString>

namespace wallpaper {

// Program directory + "Data\BGPicList.ini" and + "source\DeskTopBG\".
QString BackgroundListPath();
QString PictureDir();

} // namespace wallpaper

// By the lower-cased extension: ".bmp" unchanged, ".jpg"/".jpeg" JpgToBmp,
// ".gif" GifToBmp, anything else an empty string.
QString ToBmpFile(const QString& path);
// Decodes the picture at full size and writes it beside the source with the
// last extension replaced by ".bmp" (24 bits per pixel). Returns that path.
// Throws when the picture cannot be decoded or written.
QString JpgToBmp(const QString& path);
QString GifToBmp(const QString& path);
