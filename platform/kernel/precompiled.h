// The standard headers nearly every file of the platform includes, compiled once for it (the
// build precompiles them). Each file still includes what it uses: this only saves parsing the
// same headers in every file.
#pragma once

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>
