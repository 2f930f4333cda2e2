# The project file reader: any bytes as JSON, a project document loaded into the model, written and read again.
tessvar_add_fuzzer(project tessvar_model)
