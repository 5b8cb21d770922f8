// DOS-side code that reaches past the DOS layer, one way per PROBE_ value;
// the clean probe uses the DOS services alone, as the file mover does.
#include "dos/dos.h"

#include <string>

int probe_program(const dos::Services& dos) {
    dos.write("hello\r\n");
#include "host_probes.inc"
    return dos.current_drive();
}
