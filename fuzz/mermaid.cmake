# Mermaid reader and conversion, with the writer's round trip checked on every input that reads.
tessvar_add_fuzzer(mermaid tessvar_exchange)
