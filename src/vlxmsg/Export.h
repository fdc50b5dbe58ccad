#pragma once
#include <QtGlobal>

// Classes of the library that other programs may use.
#if defined(VLXMSG_LIBRARY)
#define VLXMSG_EXPORT Q_DECL_EXPORT
#else
#define VLXMSG_EXPORT Q_DECL_IMPORT
#endif
