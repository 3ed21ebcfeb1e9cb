#pragma once
// The one entry of the browser module. The embedded browser, webLink, lives in a
// module of its own that the web panel loads the first time it shows a remote
// page: a program that shows only the local page never maps the browser engine's
// libraries nor starts its processes.

#include <QUrl>

#include <functional>

class QWidget;

// Creates webLink, the browser, in pnlWeb at (-11, -16), 2000 x 841, shown, and
// has it load url. loaded(ok) is called at the end of every load. The browser
// keeps everything in memory (no files on disk), never takes the keyboard
// focus on a load, and is destroyed with pnlWeb.
using CreateWebLinkFunction = QWidget* (*)(QWidget* pnlWeb, const QUrl& url, const std::function<void(bool)>& loaded);

// The name under which the module exports its CreateWebLinkFunction.
inline constexpr char CreateWebLinkSymbol[] = "DorvelCreateWebLink";
