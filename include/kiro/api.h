/* SPDX-License-Identifier: MIT */
/* Which of the decoder library's functions are its interface: only these are exported from
   the shared library. On Windows the library's own build defines KIRO_BUILDING (exports),
   a program that links the static library KIRO_STATIC (plain declarations); any other
   consumer imports from kiro-decoder.dll. */
#ifndef KIRO_API_H
#define KIRO_API_H

#if defined(_WIN32) && defined(KIRO_BUILDING)
#define KIRO_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(KIRO_STATIC)
#define KIRO_API __declspec(dllimport)
#elif defined(__GNUC__)
#define KIRO_API __attribute__((visibility("default")))
#else
#define KIRO_API
#endif

#endif
