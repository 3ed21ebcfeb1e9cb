#pragma once
// A read-only text browser whose links assistive technology sees as links: the
// page is a document with its text, and each link of it is a child named by its
// text, with its address as description and a press action that opens it as a
// click does. A link reached with the keyboard (Tab in the browser) takes the
// focus for the screen reader.

class QTextBrowser;

namespace widgets {

void ExposeLinks(QTextBrowser* browser);

} // namespace widgets
