// Compiles the libraries' shared precompiled standard headers (suite_precompile_std_headers).
