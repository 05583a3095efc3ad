#ifndef QUIRN_PLATFORM_BASE_WINDOWMESSAGE_H
#define QUIRN_PLATFORM_BASE_WINDOWMESSAGE_H
/* A window as seen from any thread: a handle through which messages are
   posted to the window's owner without waiting. The windowed side delivers
   each posted message on the main thread, where the window handles it as
   (message, wParam, lParam). Plain C so that the camera module library and
   its callers can share it without knowing about the window toolkit. */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef WM_USER
#define WM_USER 0x0400
#endif

typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;

/* Same layout and call as the camera module library's DvxWindow, so a
   window's handle is handed to it field by field. */
typedef struct TWindowTarget {
    /* Queues the message for the window and returns at once: non-zero when
       queued, 0 when the window is gone (the sender keeps ownership of
       whatever the parameters point to). Safe to call from any thread. */
    int (*Post)(void* target, uint32_t message, WPARAM wParam, LPARAM lParam);
    void* Target;
} TWindowTarget;

typedef TWindowTarget* HWND;

static inline int PostMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    return window && window->Post ? window->Post(window->Target, message, wParam, lParam) : 0;
}

#ifdef __cplusplus
}
#endif

#endif
