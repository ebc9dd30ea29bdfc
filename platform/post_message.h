// Posting a message to another process's window (the message's layout and
// the names of host windows are in platform/posted_message.h).
#pragma once

#include <string>

#include "platform/posted_message.h"
#include "platform/types.h"

// Queues `message` for window `hwnd`: TRUE when the message was handed to the
// window's queue, FALSE otherwise (handle 0, no usable folder, no such window,
// a queue that stayed full). Returns at once unless the window's queue is
// full: then it waits for room, up to kFullQueueWait (less once termination
// is requested). Never reports anything else: the poster learns nothing
// beyond the result.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// POSIX systems only: PostMessage with the window-station folder given
// instead of taken from the environment.
BOOL PostMessageToFolder(const std::string& folder, HWND hwnd, UINT message, WPARAM wparam,
                         LPARAM lparam);
