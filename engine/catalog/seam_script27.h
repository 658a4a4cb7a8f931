// Least version of the expansion of a block's script into the block, until the module that
// expands scripts lands (declared with the catalogue's members).
#pragma once
