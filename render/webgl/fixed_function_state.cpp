/*
 * Gives the single state, built on first use and shared by every caller.
 */
#include "render/webgl/fixed_function_state.h"

namespace webgl {

FixedFunctionState& fixedFunctionState() {
    static FixedFunctionState state;
    return state;
}

}  // namespace webgl
