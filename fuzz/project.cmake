# The project file reader: any bytes as JSON, a project document loaded into the model, written and read again.
tessvar_add_fuzzer(project
  model/ClassificationItem.cpp
  model/ColumnItem.cpp
  model/ConstraintItem.cpp
  model/DataTypeText.cpp
  model/DiagramItem.cpp
  model/DialectCatalogue.cpp
  model/DocumentItem.cpp
  model/IndexItem.cpp
  model/MappingItem.cpp
  model/ModelItem.cpp
  model/ModelJson.cpp
  model/ProjectItem.cpp
  model/RelationshipItem.cpp
  model/SequenceItem.cpp
  model/TableItem.cpp
  model/ViewItem.cpp)
