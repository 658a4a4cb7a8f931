// Compiled once for every test program: the test framework, the standard headers nearly
// every test includes, and the engine's heap and list headers. Each test still includes
// what it uses; this only saves parsing the same headers in every file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/base/list.h"
#include "platform/kernel/heap.h"
