// How the 3D renderer library reads a scene: the table of read calls handed to it.
#pragma once

struct D3READER;

// The table the library reads scenes through; handed to it right after loading.
const D3READER* DIRECT3D_UseReader();
