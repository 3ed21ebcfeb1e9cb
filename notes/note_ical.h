#pragma once
// Owning handles for libical's components and strings.

#include <libical/ical.h>

#include <memory>

namespace notes::ical {

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct StringFree {
    void operator()(char* s) const { icalmemory_free_buffer(s); }
};
// A string libical gave to its caller (the _r functions).
using String = std::unique_ptr<char, StringFree>;

} // namespace notes::ical
