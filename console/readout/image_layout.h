#pragma once
#include <string>

// The configuration image as the printer sends it, recognised by its length alone:
//
//   length  header  data blocks           normalised form
//   261      3      256                   the block                        (256 bytes)
//   522      3      256, 5 skipped, 256   both blocks                      (512)
//   285     27      256                   the block, then the header       (283)
//   546     27      256, 5 skipped, 256   both blocks, then the header     (539)
//   286     28      256                   the block, then the header       (284)
//   547     28      256, 5 skipped, 256   both blocks, then the header     (540)
//
// The two bytes after the last block are dropped. A file of any other length is its own
// normalised form. Definition lines address the normalised form, byte 0 being the first data
// byte.
std::string NormaliseConfigImage(const std::string& received);
