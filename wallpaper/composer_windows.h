#pragma once
// The windows of the wallpaper composer. They are created hidden at start-up and
// live until the program ends; the compose action fills them in.

#include "wallpaper/desk_bg_set.h"
#include "wallpaper/info_frm.h"
#include "wallpaper/pic_mix.h"
#include "wallpaper/pic_sel.h"
