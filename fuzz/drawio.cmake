# The draw.io reader and writer (plain and compressed files) with the XML expansion budget.
tessvar_add_fuzzer(drawio tessvar_exchange)
