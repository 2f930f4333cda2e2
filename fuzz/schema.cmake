# The schema inspection script's output: any bytes as JSON, an object turned into a diagram document.
tessvar_add_fuzzer(schema tessvar_dbimport)
