#pragma once
// Procedure types that a component registers with the host.

#include <cstddef>

#include "aax/AAX_Enums.h"

// The native render procedure: the host calls it with an array of pointers to
// the render-context records of the instances to render, [begin, end).
typedef void (*AAX_CProcessProc)(void* const inInstancesBegin[], const void* inInstancesEnd);
