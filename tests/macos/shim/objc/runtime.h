// GCC's runtime header, readable to clang: its one inline function reads a member of `id`, which
// clang does not allow, so `id` is the plain C pointer type that GCC means while it is read.
#define id struct objc_object*
#include_next <objc/runtime.h>
#undef id
