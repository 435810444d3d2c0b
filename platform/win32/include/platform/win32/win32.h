// The device's core services in one include, for the system's own code.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/filetime.h"
#include "platform/win32/folder_watch.h"
#include "platform/win32/local_heap.h"
#include "platform/win32/text.h"
#include "platform/win32/types.h"
#include "platform/win32/work_queue.h"
