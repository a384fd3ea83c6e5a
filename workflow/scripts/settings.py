"""The workflow's settings checked against workflow/schemas/config.schema.yaml,
with a refusal that names the setting, the value as it was given and what
is expected, instead of the schema library's own words."""
import jsonschema


def _n(value):
    """3, 0.5, 2147483646: a bound as the user writes it."""
    return str(int(value)) if float(value).is_integer() else f"{value:g}"


def _number_words(schema):
    whole = schema_types(schema) & {"integer"}
    low = schema.get("minimum", schema.get("exclusiveMinimum"))
    high = schema.get("maximum")
    noun = "a whole number" if whole else "a number"
    if "exclusiveMinimum" in schema and high is not None:
        return f"{noun} above {_n(low)} and at most {_n(high)}"
    if low is not None and high is not None:
        return f"{noun} from {_n(low)} to {_n(high)}"
    if low is not None:
        return f"{noun} from {_n(low)} up"
    return noun


def schema_types(schema):
    kind = schema.get("type", [])
    return set([kind] if isinstance(kind, str) else kind)


def expected_words(schema):
    """What a value of SCHEMA must be, in words."""
    kinds = schema_types(schema)
    if kinds & {"integer", "number"}:
        words = _number_words(schema)
    elif "boolean" in kinds:
        words = "true or false"
    elif "string" in kinds:
        words = "a text (a path or a name)"
    elif "object" in kinds:
        words = "a group of the settings " + ", ".join(schema.get("properties", {}))
    else:
        words = "a value of the documented kind"
    return words + (", or null" if "null" in kinds else "")


def _given(given, path):
    value = given
    for key in path:
        if not isinstance(value, dict) or key not in value:
            return None
        value = value[key]
    return value


def refusal(settings, given, schema):
    """The message of the first setting that SCHEMA refuses, or None.
    GIVEN holds the settings as they were given, before text was read as YAML."""
    errors = sorted(jsonschema.Draft7Validator(schema).iter_errors(settings), key=lambda e: [str(p) for p in e.path])
    if not errors:
        return None
    error = errors[0]
    path = [str(p) for p in error.path]
    if error.validator == "additionalProperties":
        known = list(error.schema.get("properties", {}))
        unknown = sorted(set(error.instance) - set(known))
        where = ".".join(path + [unknown[0]]) if unknown else ".".join(path)
        return f"Unknown setting {where}: expected one of {', '.join('.'.join(path + [k]) for k in known)}"
    key = ".".join(path) or "(the settings)"
    value = _given(given, error.path)
    value = error.instance if value is None else value
    shown = value if isinstance(value, str) else jsonschema_yaml(value)
    example = example_value(error.schema)
    return (f"Setting {key}: \"{shown}\" is not {expected_words(error.schema)}"
            + (f" (e.g. --config {key.split('.')[0]}={example_for(path, example)})" if example is not None else ""))


def jsonschema_yaml(value):
    """A value as YAML writes it: true, null, 3."""
    if value is True:
        return "true"
    if value is False:
        return "false"
    if value is None:
        return "null"
    return str(value)


def example_value(schema):
    kinds = schema_types(schema)
    if kinds & {"integer", "number"}:
        low = schema.get("minimum", schema.get("exclusiveMinimum", 0))
        high = schema.get("maximum")
        value = low + 1 if high is None or low + 1 <= high else low
        return _n(value) if "exclusiveMinimum" not in schema else _n((low + (high or 1)) / 2)
    if "boolean" in kinds:
        return "true"
    return None


def example_for(path, example):
    """The --config word of a setting: key=value, or key={inner: value}."""
    if len(path) == 1:
        return example
    inner = example
    for key in reversed(path[1:]):
        inner = "{" + f"{key}: {inner}" + "}"
    return f"'{inner}'"
