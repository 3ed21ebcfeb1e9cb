// Prints a new xdg-activation token of the Wayland compositor on standard
// output, the way a launcher asks for one before it starts a program and hands
// it over in XDG_ACTIVATION_TOKEN. Exit status 1 without a compositor, 2 when
// the compositor has no xdg-activation.
#include "xdg-activation-v1-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

// Set by global while the first roundtrip runs; it stays null when the compositor advertises no
// xdg_activation_v1, and main then exits with status 2.
static struct xdg_activation_v1* activation;
// Heap copy of the token made in done; once it is non-null the dispatch loop in main stops, and
// main prints and frees it.
static char* token;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    (void)version;
    // Binds version 1 of the interface, whatever version the compositor offers.
    if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
        activation = wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

// The token string belongs to libwayland only for the length of this callback, so it is copied
// with strdup.
static void done(void* data, struct xdg_activation_token_v1* provider, const char* value)
{
    (void)data;
    (void)provider;
    token = strdup(value);
}

static const struct xdg_activation_token_v1_listener token_listener = {done};

int main(int argc, char** argv)
{
    const char* appId = argc > 1 ? argv[1] : NULL;
    // A NULL name connects to the display named by WAYLAND_DISPLAY, or to the default socket.
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "no Wayland compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    // The roundtrip returns only after the compositor has sent all its globals, so activation is
    // already set here if it exists.
    wl_display_roundtrip(display);
    if (!activation) {
        fprintf(stderr, "the compositor has no xdg-activation\n");
        wl_display_disconnect(display);
        return 2;
    }
    struct xdg_activation_token_v1* provider = xdg_activation_v1_get_activation_token(activation);
    xdg_activation_token_v1_add_listener(provider, &token_listener, NULL);
    if (appId)
        xdg_activation_token_v1_set_app_id(provider, appId);
    xdg_activation_token_v1_commit(provider);
    // Blocks until done sets token or dispatch fails with -1; on failure token stays null and main
    // returns 1.
    while (!token && wl_display_dispatch(display) != -1) {
    }
    xdg_activation_token_v1_destroy(provider);
    xdg_activation_v1_destroy(activation);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!token)
        return 1;
    puts(token);
    free(token);
    return 0;
}
