// The stand-in's one operation beyond the eight, for tests: how many lists
// are open now.
#ifndef DIRBRIDGE_STANDIN_TEST_PROBE_H
#define DIRBRIDGE_STANDIN_TEST_PROBE_H

#include "directory_client.h"

extern "C" DIRECTORY_CLIENT_API int DIRECTORY_CLIENT_CALL StandInOpenListCount(void);

#endif
