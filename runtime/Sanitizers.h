#pragma once
// CELVANE_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, from either
// compiler: GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define CELVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CELVANE_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef CELVANE_ADDRESS_SANITIZER
#define CELVANE_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define CELVANE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CELVANE_THREAD_SANITIZER 1
#endif
#endif
#ifndef CELVANE_THREAD_SANITIZER
#define CELVANE_THREAD_SANITIZER 0
#endif
