/* SPDX-License-Identifier: MIT */
/* Which of the decoder library's functions are its interface: only these are exported from
   the shared library. */
#ifndef KIRO_API_H
#define KIRO_API_H

#if defined(__GNUC__)
#define KIRO_API __attribute__((visibility("default")))
#else
#define KIRO_API
#endif

#endif
