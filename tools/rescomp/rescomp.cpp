// The resource compiler: a script preprocessed, tokenized, parsed and generated as tables.
#include "tools/rescomp/Rescomp.h"

#include "tools/rescomp/Rescomp_p.h"

#include <sstream>

using namespace rescomp::detail;

namespace rescomp
{

Output compile(const std::string& script, const Options& options)
{
    Preprocessor pp;
    pp.includeDirs = options.includeDirs;
    pp.defines = options.defines;
    pp.defines["RC_INVOKED"] = "1";
    pp.run(script, false);
    Parser parser(tokenize(pp.out), pp, fs::path(script).parent_path());
    const Script parsed = parser.parse();
    std::ostringstream o;
    generate(parsed, fs::path(script).filename().string(), o);
    return { o.str(), pp.dependencies };
}

} // namespace rescomp
