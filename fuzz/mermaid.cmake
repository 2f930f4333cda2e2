# Mermaid reader and conversion, with the writer's round trip checked on every input that reads.
tessvar_add_fuzzer(mermaid exchange/MermaidReader.cpp exchange/MermaidImport.cpp exchange/MermaidWriter.cpp
                   model/FileWrite.cpp model/EntityBoxGeometry.cpp)
