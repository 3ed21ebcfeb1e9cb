#include "platform/window_activation.h"

#include <QGuiApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>

#ifdef DORVEL_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace platform {

namespace {

// How long a window asked to show itself may take to be drawn on the screen.
constexpr int ExposeWaitMs = 500;

#ifdef DORVEL_HAVE_XCB
xcb_atom_t InternAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// Whether the window manager lists _NET_ACTIVE_WINDOW among what it supports.
bool ManagerActivates(xcb_connection_t* c, xcb_window_t root, xcb_atom_t active)
{
    const xcb_atom_t supported = InternAtom(c, "_NET_SUPPORTED");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 1024), nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4 && !found; ++i)
            found = atoms[i] == active;
    }
    std::free(reply);
    return found;
}

// On X11: a _NET_ACTIVE_WINDOW request with the source of a pager or task bar
// (2), which window managers carry out as the user's own choice; without a
// window manager, the focus is set directly.
void ActivateOnX11(QWindow* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    const xcb_window_t win = xcb_window_t(window->winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t active = InternAtom(c, "_NET_ACTIVE_WINDOW");
    if (screen && active != XCB_ATOM_NONE && ManagerActivates(c, screen->root, active)) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = win;
        event.type = active;
        event.data.data32[0] = 2; // source: pager
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, win, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
}
#endif

// On Wayland: a window the compositor keeps off the screen (minimised, hidden
// in a scratchpad) gets no frame callbacks, and Qt then takes it for not
// exposed. Where the activation did not bring it back, it is shown afresh: a
// new window is mapped on the screen by every compositor, in front.
void ShowAgainIfStillHidden(QWindow* window)
{
    window->requestUpdate();
    QTimer::singleShot(ExposeWaitMs, window, [w = QPointer<QWindow>(window)] {
        if (!w || !w->isVisible() || w->isExposed())
            return;
        w->hide();
        w->show();
        w->requestActivate();
    });
}

} // namespace

void ActivateAtRequest(QWindow* window, const QString& activationToken)
{
    if (!window)
        return;
    // Qt's Wayland window takes the token from the environment when asked to activate.
    if (!activationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    window->requestActivate();
#ifdef DORVEL_HAVE_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        ActivateOnX11(window);
#endif
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        ShowAgainIfStillHidden(window);
}

} // namespace platform
