# The picture-import driver on both roads (the SVG road with its shape reader, unpacking and rendering,
# the bitmap road with its analysis) and the bitmap analysis of small pictures made from the bytes. The
# OCR word source is replaced by an empty one, so the glyph reader runs and tesseract is not linked here.
tessvar_add_fuzzer(imageimport tessvar_imageimport)
target_compile_definitions(fuzz_imageimport PRIVATE TESSVAR_FUZZ_WITHOUT_ENGINE)
