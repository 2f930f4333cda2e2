# The SVG shape reader and the bitmap analysis of small pictures made from the bytes. The OCR word
# source is replaced by an empty one, so the glyph reader runs and tesseract is not linked here.
tessvar_add_fuzzer(imageimport
  imageimport/BitmapAnalysis.cpp
  imageimport/GlyphReader.cpp
  imageimport/RecognitionResult.cpp
  imageimport/SvgPathData.cpp
  imageimport/SvgShapeReader.cpp
  imageimport/TextAssignment.cpp
  imageimport/TextRules.cpp
  imageimport/WindowsOcr.cpp)
target_compile_definitions(fuzz_imageimport PRIVATE TESSVAR_FUZZ_WITHOUT_ENGINE)
