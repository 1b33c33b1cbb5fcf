// GNUstep's headers ask for the blocks runtime by the name libobjc2 gives it; Debian's
// libblocksruntime-dev has it as <Block.h>.
#include <Block.h>
