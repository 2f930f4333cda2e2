# The picture-import driver on both roads (the SVG road with its shape reader, unpacking and rendering,
# the bitmap road with its analysis) and the bitmap analysis of small pictures made from the bytes. The
# OCR word source is replaced by an empty one, so the glyph reader runs and tesseract is not linked here.
tessvar_add_fuzzer(imageimport
  imageimport/BitmapAnalysis.cpp
  imageimport/GlyphReader.cpp
  imageimport/PictureImport.cpp
  imageimport/RecognitionResult.cpp
  imageimport/SvgPathData.cpp
  imageimport/SvgShapeReader.cpp
  imageimport/TextAssignment.cpp
  imageimport/TextRules.cpp
  imageimport/WindowsOcr.cpp
  model/FileRead.cpp
  model/XmlExpansionBudget.cpp
  model/ZlibInflate.cpp)
target_compile_definitions(fuzz_imageimport PRIVATE TESSVAR_FUZZ_WITHOUT_ENGINE)
