// The standard headers nearly every file of the geometry layer includes, compiled once for the
// layer (the build precompiles them). Each file still includes what it uses: this only saves
// parsing the same headers in every file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
