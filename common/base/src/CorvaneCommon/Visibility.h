#pragma once

// Everything is built with hidden visibility. Types whose objects, exceptions or casts cross a library border
// are marked visible so that every library and program agrees on their identity; entry points that a library
// exports by name are marked with CORVANE_EXPORT and declared extern "C".
#define CORVANE_VISIBLE __attribute__((visibility("default")))
#define CORVANE_EXPORT extern "C" __attribute__((visibility("default")))
