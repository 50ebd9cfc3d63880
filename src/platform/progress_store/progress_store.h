#pragma once
// Everything of the saved progress store in one include.
#include "platform/progress_store/memory_store.h"
#include "platform/progress_store/prefs.h"
#include "platform/progress_store/save_dir.h"
#include "platform/progress_store/save_lock.h"
#include "platform/progress_store/sqlite_store.h"
#include "platform/progress_store/store.h"
