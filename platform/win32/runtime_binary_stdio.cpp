// Linked into every Windows program (see platform/CMakeLists.txt): standard
// streams and every file opened later write exactly the bytes the program
// gives them, with no CR put before each LF, so console output and the
// tools' files are the same bytes as on Linux.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct BinaryStdio {
    BinaryStdio() {
        _fmode = _O_BINARY;
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
};
const BinaryStdio binaryStdio;

}  // namespace
