// Windows only: the one call behind DeliverMessage (platform/posted_message.h),
// replaceable so that a test can make the system do what Wine cannot show:
// Wine 8 puts no limit on a window's queue, so PostMessageA never fails there
// with ERROR_NOT_ENOUGH_QUOTA as Windows does at 10,000 unread messages.
#pragma once

#include "platform/posted_message.h"

// One try at queueing `m`: true when queued; false with the system's error
// number (GetLastError) in `*error` otherwise.
using QueueAttempt = bool (*)(const PostedMessage& m, unsigned long* error);

// Makes DeliverMessage call `attempt` instead of PostMessageA; null gives the
// system's call back.
void SetQueueAttemptForTesting(QueueAttempt attempt);
