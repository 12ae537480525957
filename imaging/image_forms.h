#pragma once

// Whether the tools can show the image whose directory was read last, from the open TIFF
// `tiffFileNum`, as it is: a Group 3 page (1-bit pixels, one-dimensional coding, the bits of each
// byte most significant first) or one uncompressed byte of grey per pixel. When not, a console
// line names the form that is not read, and nothing is converted.
bool SupportedImage(int tiffFileNum);
